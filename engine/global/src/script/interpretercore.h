// InterpreterCore: the small stack machine that runs compiled scripts.
//
// It knows nothing of what a script does: every call of a game operation goes
// to the derived class's DoFunctionCall with its native number.  There are no
// jumps, tests or arithmetic; a script pushes values, calls game operations and
// other script functions, and waits by having a game operation stop the machine
// so that the call repeats on the next Run.
//
// Scripts come from the disc, so an image is checked when it is loaded and every
// stack, local, segment and table access is bounded while it runs.  A script
// that breaks a bound is stopped with a message on the report channel and the
// run counts as finished; it never reaches memory outside its stack and image.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/script/bytecode.h"

// ---- constants ----------------------------------------------------------------------

// The most stack words an interpreter may ask for; the game asks for 10.
constexpr u32 BC_MAX_STACK_WORDS = 0x10000;
// Room for the name an image is reported by; longer names are cut.
constexpr u32 BC_NAME_SIZE = 64;
// m_IP when there is no current instruction (after the outermost return).
constexpr u32 BC_NO_POSITION = 0xFFFFFFFFu;

// ---- enums ----------------------------------------------------------------------------

enum eInterpreterRunState {
  BC_RUN_NOT_STARTED = 0,
  BC_RUN_RUNNING = 1,
  BC_RUN_FINISHED = 2,
};

// ---- the machine ----------------------------------------------------------------------

class InterpreterCore {
public:
  // construction
  // Allocates stackWords words of stack from the main heap; no image yet.
  explicit InterpreterCore(u32 stackWords);
  // Frees the stack; the image belongs to the caller.
  virtual ~InterpreterCore();

  // The derived class's dispatcher: called with the arguments on the stack, the
  // last on top; it pops them itself (PopWord and its kin) and may stop the
  // machine with StopWithUndo or StopWithoutUndo.
  virtual void DoFunctionCall(u32 function) = 0;

  InterpreterCore(const InterpreterCore&) = delete;
  InterpreterCore& operator=(const InterpreterCore&) = delete;

  // loading
  // Checks the image (size bytes, reported as name) and makes it the current
  // program, not started, at the first unit of its code.  A malformed image is
  // refused with a message naming it; the interpreter then has no program.
  // The image must stay in memory, unmoved, while the interpreter uses it.
  bool LoadByteCode(const void* image, u32 size, const char* name);
  // True when a program is loaded.
  bool HasByteCode() const { return m_pImage != nullptr; }

  // running
  // True when the function table holds the hash.
  bool FunctionExists(u32 hash) const;
  // Starts the function of that name hash from an empty stack and runs it until
  // it returns or a game operation stops it; a hash the table lacks is reported
  // and leaves the machine finished.
  void CallFunction(u32 hash);
  // The same for the code at a byte offset of the code segment (the entry points
  // of the animation tags); an offset that is not a unit of the code is refused.
  void CallFunctionAt(u32 offset);
  // Continues the current run until it finishes or is stopped; does nothing once
  // finished.  Owners call it once a frame.
  void Run();
  // Executes one instruction.
  void Step();
  // True when the outermost function has returned, or the run was ended by a
  // fault.
  bool IsFinished() const { return m_RunState == BC_RUN_FINISHED; }
  // True when the last run was ended by a fault of the script (reported).
  bool HasFailed() const { return m_Failed != 0; }

  // stopping, from inside DoFunctionCall
  // Ends the run loop with the current native call undone: its arguments back
  // on the stack and the call made again on the next Run.
  void StopWithUndo();
  // Ends the run loop after the current operation completes.
  void StopWithoutUndo();

  // inspection
  // Words in use on the stack, and at the saved stack top.
  u32 StackDepth() const { return static_cast<u32>(m_SP - m_StackSegment); }
  u32 SavedStackDepth() const { return static_cast<u32>(m_SavedSP - m_StackSegment); }
  // Byte offset of the current instruction in the code segment, or BC_NO_POSITION.
  u32 CodeOffset() const { return m_IP; }
  // The return register.
  ScriptWord ReturnRegister() const { return m_Return; }
  // The name the current program is reported by.
  const char* Name() const { return m_Name; }

protected:
  // value stack access for the dispatchers: each pop moves m_SP down one word and
  // reads it.  A pop below the stack's start, or a word that is not what the
  // argument must be, fails the run (reported) and returns false; the
  // dispatcher then returns without calling the game.
  bool PopWord(ScriptWord* out);
  // A 32-bit integer argument.
  bool PopInt(s32* out);
  // A single-precision float argument (its bit pattern in the word).
  bool PopFloat(f32* out);
  // A text argument: must address a text of the current string segment.
  bool PopString(const char** out);
  // Pushes one word; false (reported, run failed) when the stack is full.
  bool PushWord(ScriptWord value);
  // The dispatcher's answer to a native number it does not know: reported; the
  // development configuration then halts, the release one ends the run.
  void FailUnknownFunction(u32 function);
  // Ends the current run with a message naming the program and the position.
  void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  ScriptWord m_Return = 0;            // the return register
  ByteCodeHeader m_Header{};          // the loaded image's header in host order
  ScriptWord* m_StackSegment = nullptr;
  u32 m_IP = BC_NO_POSITION;          // code offset of the current instruction
  ScriptWord* m_SP = nullptr;         // next free word
  ScriptWord* m_BP = nullptr;         // frame base
  ScriptWord* m_SavedSP = nullptr;    // stack top at the last native call or start
  u8 m_Stop : 1 = 0;
  u8 m_RunState : 2 = BC_RUN_NOT_STARTED;
  u8 m_Failed : 1 = 0;                // set by Fail, cleared by every start

private:
  // Binary search of the function table; -1 when the hash is absent.
  s32 FindFunction(u32 hash) const;
  // Starts the code at a checked offset from an empty stack and runs it.
  void StartAt(u32 offset);
  // The local at frame base + index, or null (reported) outside the stack in use.
  ScriptWord* Local(s32 index);
  // Pops into *out; false (reported) below the stack's start.
  bool Pop(ScriptWord* out);
  // Makes a popped return position the current instruction; false when it does
  // not name a unit of the code segment.
  bool ReturnTo(ScriptWord position);
  // Executes an extended instruction unit; true when the instruction pointer is
  // then to move to the next unit.
  bool StepExtended(u16 unit);

  ScriptWord* m_StackEnd = nullptr;
  const u8* m_pImage = nullptr;
  char m_Name[BC_NAME_SIZE];
};
