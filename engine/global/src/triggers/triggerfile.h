// Trigger files ".trg": for each marked animation of a character template, its
// triggers (frame, identifier, optional compiled function), and the compiled
// program the functions lie in.
//
// Layout, every number big-endian, loaded whole:
//   0   thumbprint (4 bytes, not checked)     4  version (u16, not checked)
//   6   AnimCount (u16)                        8  BytecodeOffset (u16)
//   10  reserved (u16)
//   12  AnimCount animation records of 8 bytes, ascending by AnimNameHash:
//         AnimNameHash (u32), TriggerCount (u16), TriggerOffset (u16: the
//         index of its first trigger record)
//   then the trigger records of 12 bytes, up to BytecodeOffset:
//         Frame (f32), Trigger (u32), ScriptFuncOffset (u32: byte offset in the
//         program's code segment, or TRG_NO_SCRIPT)
//   BytecodeOffset to the end: the compiled program (".byte_code" image).
//
// The game used to take the header on trust.  The check below proves every
// count and offset against the file before anything is registered.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/script/bytecode.h"

// ---- constants ------------------------------------------------------------------------

constexpr u32 TRG_HEADER_SIZE = 12;
constexpr u32 TRG_OFFSET_ANIM_COUNT = 6;
constexpr u32 TRG_OFFSET_BYTECODE = 8;
constexpr u32 TRG_ANIM_RECORD_SIZE = 8;
constexpr u32 TRG_TRIGGER_RECORD_SIZE = 12;
// ScriptFuncOffset of a trigger that runs no function.
constexpr u32 TRG_NO_SCRIPT = 0xFFFFFFFFu;

// ---- records ------------------------------------------------------------------------------

// An animation record (ANIM_RECORD) in host order.
struct TriggerAnimRecord {
  u32 AnimNameHash;
  u16 TriggerCount;
  u16 TriggerOffset;
};

// A trigger record (TRIGGER_RECORD) in host order.
struct TriggerRecord {
  f32 Frame;
  u32 Trigger;
  u32 ScriptFuncOffset;
};

// A checked file, read in place.
struct BinaryTriggerFile {
  const u8* m_pData = nullptr;
  u32 m_uSize = 0;
  const u8* m_pAnimRecords = nullptr;      // the first animation record
  const u8* m_pTriggerRecords = nullptr;   // the first trigger record
  u32 m_nNumAnimRecords = 0;
  u32 m_nNumTriggerRecords = 0;
  u32 m_uBytecodeOffset = 0;
  ByteCodeHeader m_Program{};              // the checked program, in place

  // Record i (below its count).
  TriggerAnimRecord GetAnimRecord(u32 i) const;
  TriggerRecord GetTriggerRecord(u32 i) const;
  // The compiled program: from BytecodeOffset to the end.
  const u8* GetProgram() const { return m_pData + m_uBytecodeOffset; }
  u32 GetProgramSize() const { return m_uSize - m_uBytecodeOffset; }
  // Index of the animation record with that hash (binary search, unsigned
  // order), or -1.
  s32 FindAnimRecord(u32 animNameHash) const;
};

// ---- checking ------------------------------------------------------------------------------

// Checks size bytes of a trigger file: the header and every animation record
// inside the file and before BytecodeOffset, the records strictly ascending by
// hash, each TriggerOffset + TriggerCount within the trigger records, the
// trigger records filling the space up to BytecodeOffset exactly, every frame
// finite and not negative, every function offset a unit of the program's code,
// and the program itself through the byte-code check.  On success fills *out
// and returns true; otherwise reports the first fault, naming the file, and
// returns false.
bool trgCheckFile(const void* data, u32 size, const char* name, BinaryTriggerFile* out);
