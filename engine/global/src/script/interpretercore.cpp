// The byte-code stack machine: loading, starting, the run loop and one step.
//
// Positions on the stack are host addresses (return positions) and stack indices
// (saved frame bases), each checked when it is popped, so a script that writes
// its own frame words can at worst be stopped.  The instruction pointer is a
// byte offset into the code segment: moving it back a unit from the first one
// wraps and the step's advance brings it back, with no pointer ever leaving the
// image.
#include "engine/global/src/script/interpretercore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/memory.h"
#include "sdk/os/os.h"

// ---- construction ------------------------------------------------------------------------

InterpreterCore::InterpreterCore(u32 stackWords) {
  // The cap also keeps the byte count below within 32 bits: 0x10000 words of eight bytes come to
  // 0x80000.
  if (stackWords > BC_MAX_STACK_WORDS) {
    OSReport("InterpreterCore: a stack of %u words asked for; given %u\n", stackWords, BC_MAX_STACK_WORDS);
    stackWords = BC_MAX_STACK_WORDS;
  }
  std::strcpy(m_Name, "(none)");
  // With zero words the segment stays null and m_SP equals m_StackEnd, so the first PushWord of a
  // run reports an overflow and writes nothing.
  if (stackWords > 0) {
    const u32 bytes = stackWords * static_cast<u32>(sizeof(ScriptWord));
    m_StackSegment = static_cast<ScriptWord*>(
        TZ_MALLOC(bytes, static_cast<u32>(alignof(ScriptWord)), false, "Script/Stack"));
    // A script that reads a local before writing it reads a known value.
    std::memset(m_StackSegment, 0, bytes);
  }
  m_StackEnd = m_StackSegment + stackWords;
  m_SP = m_BP = m_SavedSP = m_StackSegment;
}

InterpreterCore::~InterpreterCore() { tzFree(m_StackSegment); }

// ---- loading ----------------------------------------------------------------------------------

bool InterpreterCore::LoadByteCode(const void* image, u32 size, const char* name) {
  std::snprintf(m_Name, sizeof(m_Name), "%s", name != nullptr ? name : "(unnamed)");
  // The old program is dropped before the new image is checked, so a refusal leaves none loaded.
  // The return register keeps its value, here and in StartAt.
  m_pImage = nullptr;
  m_Header = ByteCodeHeader{};
  m_SP = m_BP = m_SavedSP = m_StackSegment;
  m_IP = BC_NO_POSITION;
  m_RunState = BC_RUN_NOT_STARTED;
  m_Stop = 0;
  m_Failed = 0;
  if (!bcValidateImage(image, size, m_Name, &m_Header)) {
    m_Header = ByteCodeHeader{};
    return false;
  }
  m_pImage = static_cast<const u8*>(image);
  m_IP = 0;
  return true;
}

// ---- finding and starting functions ---------------------------------------------------------------

s32 InterpreterCore::FindFunction(u32 hash) const {
  if (m_pImage == nullptr || m_Header.numFunctions == 0) return -1;
  // Needs the table sorted by rising hash. An entry at lo is not above the hash, and hi is either
  // above it or still the last entry. With hashes 10, 20, 30, 40, 50 and 30 sought, (lo, hi) goes
  // (-1, 4), (1, 4), (2, 4), (2, 3), and lo holds the match. Among equal hashes the highest index
  // is found.
  s32 lo = -1;
  s32 hi = static_cast<s32>(m_Header.numFunctions) - 1;
  while (hi - lo > 1) {
    const s32 mid = (lo + hi) / 2;
    if (bcFunctionEntry(m_Header, static_cast<u32>(mid)).hash > hash)
      hi = mid;
    else
      lo = mid;
  }
  // hi has to be tested too: it starts as the last entry, which the loop never compares.
  if (bcFunctionEntry(m_Header, static_cast<u32>(hi)).hash == hash) return hi;
  if (lo != -1 && bcFunctionEntry(m_Header, static_cast<u32>(lo)).hash == hash) return lo;
  return -1;
}

bool InterpreterCore::FunctionExists(u32 hash) const { return FindFunction(hash) >= 0; }

void InterpreterCore::CallFunction(u32 hash) {
  if (m_pImage == nullptr) {
    OSReport("InterpreterCore: CallFunction(0x%08X) with no byte code loaded\n", hash);
    return;
  }
  const s32 index = FindFunction(hash);
  if (index < 0) {
    // Clearing the position first keeps Fail from reporting the offset of an earlier, unrelated
    // instruction.
    m_IP = BC_NO_POSITION;
    Fail("no function with hash 0x%08X", hash);
    return;
  }
  // As stored: only BC_CALL clears bit 0, and the loader refuses a set one.
  StartAt(bcFunctionEntry(m_Header, static_cast<u32>(index)).offset);
}

void InterpreterCore::CallFunctionAt(u32 offset) {
  if (m_pImage == nullptr) {
    OSReport("InterpreterCore: CallFunctionAt(0x%X) with no byte code loaded\n", offset);
    return;
  }
  // The sum is made in 64 bits: with a two-byte unit, 0xFFFFFFFE would wrap to 0 in 32 bits and
  // pass.
  if ((offset & 1u) != 0 || static_cast<u64>(offset) + BC_UNIT_SIZE > m_Header.codeSegmentSize) {
    m_IP = BC_NO_POSITION;
    Fail("CallFunctionAt(0x%X) is not a unit of the %u-byte code segment", offset, m_Header.codeSegmentSize);
    return;
  }
  StartAt(offset);
}

void InterpreterCore::StartAt(u32 offset) {
  m_IP = offset;
  // A run still in progress is abandoned here, its frames and waiting native call with it.
  m_SP = m_BP = m_SavedSP = m_StackSegment;
  m_RunState = BC_RUN_NOT_STARTED;
  m_Failed = 0;
  Run();
}

// ---- the run loop -----------------------------------------------------------------------------------

void InterpreterCore::Run() {
  if (m_pImage == nullptr) {
    OSReport("InterpreterCore: Run with no byte code loaded\n");
    return;
  }
  if (m_RunState == BC_RUN_FINISHED) return;
  // Only the first Run after a start pushes this word; a Run that resumes a stopped script finds
  // its stack as it was left.
  if (m_RunState == BC_RUN_NOT_STARTED) {
    // The bottom return position: returning to it finishes the run.
    if (!PushWord(0)) return;
    m_RunState = BC_RUN_RUNNING;
  }
  // Cleared on every entry, since the stop that ended the previous Run is still set.
  m_Stop = 0;
  for (u32 steps = 0; !m_Stop; ++steps) {
    // The count belongs to one Run call, so a script that waits over many frames gets a full
    // allowance in each.
    if (steps == BC_MAX_STEPS_PER_RUN) {
      Fail("%u instructions without stopping; the script is taken to loop", steps);
      break;
    }
    Step();
  }
}

void InterpreterCore::StopWithUndo() {
  // The step's advance moves the pointer back onto the native call.
  if (m_IP != BC_NO_POSITION) m_IP -= BC_UNIT_SIZE;
  // Popping only moves m_SP, so raising it again brings the arguments back. This holds as long as
  // the dispatcher has pushed nothing since popping them, because a push writes over those words.
  m_SP = m_SavedSP;
  m_Stop = 1;
}

// The pointer is left alone, so the step still advances and the next Run begins at the instruction
// after this one.
void InterpreterCore::StopWithoutUndo() { m_Stop = 1; }

// ---- faults ---------------------------------------------------------------------------------------------

void InterpreterCore::Fail(const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  // The message goes out before the state is cleared, while m_IP still names the faulty
  // instruction.
  if (m_IP != BC_NO_POSITION)
    OSReport("byte code \"%s\" stopped at code offset 0x%X: %s\n", m_Name, m_IP, reason);
  else
    OSReport("byte code \"%s\" stopped: %s\n", m_Name, reason);
  m_Failed = 1;
  m_Stop = 1;
  // Finished makes later Runs return at once until a new start or load. The cleared m_IP is also
  // how Step learns that a native call failed, so code that calls Fail must leave without touching
  // m_IP or m_SP again.
  m_RunState = BC_RUN_FINISHED;
  m_IP = BC_NO_POSITION;
  m_SP = m_BP = m_SavedSP = m_StackSegment;
}

void InterpreterCore::FailUnknownFunction(u32 function) {
  Fail("native function %u is not one of this interpreter's", function);
#if !TZ_RELEASE
  tzBreak();
#endif
}

// ---- the value stack -----------------------------------------------------------------------------------

bool InterpreterCore::PushWord(ScriptWord value) {
  // The stack grows upward and m_StackEnd is one past its last word. Of 10 words, the bottom
  // return position takes one and nine are left to the script.
  if (m_SP == m_StackEnd) {
    Fail("stack overflow: all %u words in use", static_cast<u32>(m_StackEnd - m_StackSegment));
    return false;
  }
  *m_SP++ = value;
  return true;
}

bool InterpreterCore::Pop(ScriptWord* out) {
  // The floor is the start of the segment, not the frame base, so a script can pop its own saved
  // base or return position. On failure *out is not written.
  if (m_SP == m_StackSegment) {
    Fail("stack underflow: pop from an empty stack");
    return false;
  }
  *out = *--m_SP;
  return true;
}

bool InterpreterCore::PopWord(ScriptWord* out) { return Pop(out); }

// Keeps the low 32 bits and reads them as signed: the word 0xFFFFFFFF gives -1.
bool InterpreterCore::PopInt(s32* out) {
  ScriptWord w;
  if (!Pop(&w)) return false;
  *out = static_cast<s32>(static_cast<u32>(w));
  return true;
}

bool InterpreterCore::PopFloat(f32* out) {
  ScriptWord w;
  if (!Pop(&w)) return false;
  // The bits are copied, not converted: 0x3F800000 gives 1.0.
  const u32 bits = static_cast<u32>(w);
  std::memcpy(out, &bits, sizeof(bits));
  return true;
}

bool InterpreterCore::PopString(const char** out) {
  ScriptWord w;
  if (!Pop(&w)) return false;
  // The loader made sure the segment ends with a zero byte, so any position in
  // it starts a terminated text.
  const ScriptWord base = reinterpret_cast<ScriptWord>(m_Header.m_StringSegment);
  // Testing w < base first keeps the subtraction from wrapping.
  if (m_pImage == nullptr || w < base || w - base >= m_Header.stringSegmentSize) {
    Fail("a text argument (0x%llX) is not in the string segment", static_cast<unsigned long long>(w));
    return false;
  }
  *out = m_Header.m_StringSegment + (w - base);
  return true;
}

ScriptWord* InterpreterCore::Local(s32 index) {
  // Counted from m_BP, 0 is the first local, -1 the saved base, -2 the return position and -3 the
  // last argument pushed by the caller. Signed 64-bit arithmetic lets an index below the stack
  // show as negative, and the upper bound is the words in use, not the capacity.
  const s64 at = static_cast<s64>(m_BP - m_StackSegment) + index;
  if (at < 0 || at >= m_SP - m_StackSegment) {
    Fail("local %d at stack word %lld is outside the %u words in use", index, static_cast<long long>(at),
         StackDepth());
    return nullptr;
  }
  return m_StackSegment + at;
}

bool InterpreterCore::ReturnTo(ScriptWord position) {
  const ScriptWord base = reinterpret_cast<ScriptWord>(m_Header.m_CodeSegment);
  if (position < base || position - base >= m_Header.codeSegmentSize || ((position - base) & 1u) != 0) {
    Fail("return position 0x%llX is not a unit of the code segment", static_cast<unsigned long long>(position));
    return false;
  }
  // This is the position of the call itself; the advance in Step then moves past it. A call at
  // offset 12 comes back to 12 and goes on at 14 with two-byte units.
  m_IP = static_cast<u32>(position - base);
  return true;
}

// ---- one instruction ---------------------------------------------------------------------------------------

void InterpreterCore::Step() {
  if (m_pImage == nullptr) {
    OSReport("InterpreterCore: Step with no byte code loaded\n");
    m_Stop = 1;
    return;
  }
  // Code that runs on past its last unit without a return is caught here.
  if (m_IP == BC_NO_POSITION || static_cast<u64>(m_IP) + BC_UNIT_SIZE > m_Header.codeSegmentSize) {
    Fail("the instruction pointer (0x%X) is outside the %u-byte code segment", m_IP, m_Header.codeSegmentSize);
    return;
  }
  const u16 unit = tzReadBigU16(m_Header.m_CodeSegment + m_IP);
  const u32 operand = bcUnitOperand(unit);
  bool advance = true;
  switch (bcUnitClass(unit)) {
    case BC_PUSH_DATA:
      if (operand >= m_Header.dataSegmentSize / BC_DATA_WORD_SIZE) {
        Fail("data word %u of %u", operand, m_Header.dataSegmentSize / BC_DATA_WORD_SIZE);
        return;
      }
      // A failed push must not advance: BC_NO_POSITION plus a two-byte unit would wrap to offset 1
      // and look like a position.
      advance = PushWord(tzReadBigU32(m_Header.m_DataSegment + operand * BC_DATA_WORD_SIZE));
      break;
    case BC_PUSH_STRING:
      if (operand >= m_Header.stringSegmentSize) {
        Fail("string offset %u of a %u-byte segment", operand, m_Header.stringSegmentSize);
        return;
      }
      advance = PushWord(reinterpret_cast<ScriptWord>(m_Header.m_StringSegment + operand));
      break;
    case BC_CALL_NATIVE:
      // Noted before the dispatcher pops anything, since StopWithUndo goes back to this mark.
      m_SavedSP = m_SP;
      DoFunctionCall(operand);
      // A fault inside the call has ended the run; StopWithUndo has moved the
      // pointer back so that the advance lands on this call again.
      advance = m_IP != BC_NO_POSITION;
      break;
    default:
      advance = StepExtended(unit);
      break;
  }
  if (advance) m_IP += BC_UNIT_SIZE;
}

bool InterpreterCore::StepExtended(u16 unit) {
  const u32 b = bcUnitArg(unit);
  // The same argument serves as a count or table index through b and as a signed frame offset
  // through s: 0xFD is 253 or -3.
  const s32 s = static_cast<s8>(b);
  ScriptWord w = 0;
  ScriptWord* local = nullptr;
  switch (bcUnitSubOp(unit)) {
    case BC_ENTER:
      // Traced from a fresh run, with 0 in word 0, m_SP at 1 and m_BP at 0: entering with 2 locals
      // saves 0 in word 1, sets m_BP to 2 and m_SP to 4. Leaving with 2 drops m_SP to 2, pops the
      // 0 and restores m_BP to 0, with m_SP at 1 for the return.
      if (!PushWord(static_cast<ScriptWord>(m_BP - m_StackSegment))) return false;
      m_BP = m_SP;
      if (static_cast<u32>(m_StackEnd - m_SP) < b) {
        Fail("stack overflow: %u locals with %u words free", b, static_cast<u32>(m_StackEnd - m_SP));
        return false;
      }
      // The words are claimed without being written.
      m_SP += b;
      return true;
    case BC_LEAVE:
      if (StackDepth() < b) {
        Fail("stack underflow: leaving %u locals with %u words in use", b, StackDepth());
        return false;
      }
      m_SP -= b;
      if (!Pop(&w)) return false;
      // A base equal to the depth is allowed: it marks a frame that holds no words yet.
      if (w > StackDepth()) {
        Fail("saved frame base %llu is above the %u words in use", static_cast<unsigned long long>(w), StackDepth());
        return false;
      }
      m_BP = m_StackSegment + w;
      return true;
    case BC_RETURN:
      if (!Pop(&w)) return false;
      if (StackDepth() < b) {
        Fail("stack underflow: dropping %u arguments with %u words in use", b, StackDepth());
        return false;
      }
      // The called function drops its caller's arguments, which lie just below the return
      // position.
      m_SP -= b;
      if (w == 0) {
        m_Stop = 1;
        m_RunState = BC_RUN_FINISHED;
        m_IP = BC_NO_POSITION;
        return false;
      }
      return ReturnTo(w);
    case BC_PUSH_LOCAL:
      if ((local = Local(s)) == nullptr) return false;
      return PushWord(*local);
    case BC_POP_LOCAL:
      // The pop comes first, so the target is checked against the lowered top: at depth 5, word 4
      // is popped and can no longer be the target.
      if (!Pop(&w) || (local = Local(s)) == nullptr) return false;
      *local = w;
      return true;
    case BC_POP_RETURN:
      // The register lies outside the stack, so a result put here outlives the frame that BC_LEAVE
      // and BC_RETURN drop.
      return Pop(&m_Return);
    case BC_PUSH_RETURN:
      return PushWord(m_Return);
    case BC_STORE_RETURN:
      if ((local = Local(s)) == nullptr) return false;
      *local = m_Return;
      return true;
    case BC_LOAD_RETURN:
      if ((local = Local(s)) == nullptr) return false;
      m_Return = *local;
      return true;
    case BC_PUSH_BYTE:
      return PushWord(b);
    case BC_CALL: {
      if (b >= m_Header.numFunctions) {
        Fail("call of function-table entry %u of %u", b, m_Header.numFunctions);
        return false;
      }
      const u32 target = bcFunctionEntry(m_Header, b).offset & ~1u;
      if (static_cast<u64>(target) + BC_UNIT_SIZE > m_Header.codeSegmentSize) {
        Fail("function-table entry %u starts outside the code segment", b);
        return false;
      }
      // Pushed before m_IP changes, because both the return position and any overflow message need
      // the offset of this call.
      if (!PushWord(reinterpret_cast<ScriptWord>(m_Header.m_CodeSegment + m_IP))) return false;
      m_IP = target;
      // False because m_IP already stands on the target; an advance would skip its first unit.
      return false;
    }
    default:
      Fail("undefined sub-operation %u", bcUnitSubOp(unit));
#if !TZ_RELEASE
      tzBreak();
#endif
      return false;
  }
}
