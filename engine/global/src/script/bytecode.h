// The compiled-script image ".byte_code": its layout, instruction encoding and the
// checks an image passes before an interpreter runs it.
//
// On disc every number is big-endian.  The image is used in place and read
// through the helpers below; its four 32-bit address fields cannot hold this
// host's pointers, so the loader keeps them in a native ByteCodeHeader instead
// of writing them into the image.
#pragma once

#include <cstdint>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/types.h"

// ---- constants ------------------------------------------------------------------

// Bytes of the header on disc: five counts and four address slots.
constexpr u32 BC_HEADER_SIZE = 36;
// Offsets of the header's counts on disc.
constexpr u32 BC_OFFSET_SIGNATURE = 0;
constexpr u32 BC_OFFSET_NUM_FUNCTIONS = 4;
constexpr u32 BC_OFFSET_DATA_SIZE = 8;
constexpr u32 BC_OFFSET_CODE_SIZE = 12;
constexpr u32 BC_OFFSET_STRING_SIZE = 16;
// One function-table record: hash, then code offset.
constexpr u32 BC_FUNCTION_ENTRY_SIZE = 8;
// One data word and one instruction unit.
constexpr u32 BC_DATA_WORD_SIZE = 4;
constexpr u32 BC_UNIT_SIZE = 2;

// Instruction unit: class in bits 15-14, operand in bits 13-0; an extended
// operand holds the sub-operation in bits 13-8 and an argument byte in 7-0.
constexpr u32 BC_CLASS_SHIFT = 14;
constexpr u32 BC_OPERAND_MASK = 0x3FFF;
constexpr u32 BC_SUB_SHIFT = 8;
constexpr u32 BC_SUB_MASK = 0x3F;
constexpr u32 BC_ARG_MASK = 0xFF;
// Highest native function number a unit can carry.
constexpr u32 BC_MAX_NATIVE = BC_OPERAND_MASK;
// BC_CALL addresses the function table by a byte: only entries below this.
constexpr u32 BC_MAX_CALL_INDEX = 256;

// Stack words of every interpreter the game makes.
constexpr u32 BC_GAME_STACK_WORDS = 10;
// A run that executes this many instructions without stopping is taken for a
// script caught in a loop (a copied return position can make one) and ended.
constexpr u32 BC_MAX_STEPS_PER_RUN = 1u << 20;

// ---- enums -------------------------------------------------------------------------

// The top two bits of a unit.
enum eByteCodeClass {
  BC_PUSH_DATA = 0,
  BC_PUSH_STRING = 1,
  BC_CALL_NATIVE = 2,
  BC_EXTENDED = 3,
};

// Sub-operations of the extended class; 11 to 63 are undefined.
enum eByteCodeOp {
  BC_ENTER = 0,
  BC_LEAVE = 1,
  BC_RETURN = 2,
  BC_PUSH_LOCAL = 3,
  BC_POP_LOCAL = 4,
  BC_POP_RETURN = 5,
  BC_PUSH_RETURN = 6,
  BC_STORE_RETURN = 7,
  BC_LOAD_RETURN = 8,
  BC_PUSH_BYTE = 9,
  BC_CALL = 10,
  BC_NUM_OPS = 11,
};

// ---- structs -------------------------------------------------------------------------

// One stack word.  Script words carry text references, return positions and
// saved frame bases as well as 32-bit values, so they are pointer-size here;
// 32-bit values sit zero-extended in the low half.
typedef std::uintptr_t ScriptWord;

// A function-table record, converted to host order.
struct FunctionEntryPoint {
  u32 hash;     // tzStringHash of the function's name
  u32 offset;   // byte offset of its first unit in the code segment
};

// The header in host order, with the four segment addresses the console kept
// in the image itself.
struct ByteCodeHeader {
  u32 signature;
  u32 numFunctions;
  u32 dataSegmentSize;
  u32 codeSegmentSize;
  u32 stringSegmentSize;
  const u8* m_FunctionTable;
  const u8* m_DataSegment;
  const u8* m_CodeSegment;
  const char* m_StringSegment;
};

// ---- reading the image -----------------------------------------------------------------

// Record number index of a checked header's function table (index < numFunctions).
inline FunctionEntryPoint bcFunctionEntry(const ByteCodeHeader& header, u32 index) {
  const u8* p = header.m_FunctionTable + index * BC_FUNCTION_ENTRY_SIZE;
  return FunctionEntryPoint{tzReadBigU32(p), tzReadBigU32(p + 4)};
}

// Fields of a unit.
inline u32 bcUnitClass(u16 unit) { return static_cast<u32>(unit) >> BC_CLASS_SHIFT; }
inline u32 bcUnitOperand(u16 unit) { return unit & BC_OPERAND_MASK; }
inline u32 bcUnitSubOp(u16 unit) { return (unit >> BC_SUB_SHIFT) & BC_SUB_MASK; }
inline u32 bcUnitArg(u16 unit) { return unit & BC_ARG_MASK; }

// ---- checking an image ---------------------------------------------------------------------

// Call before running an image that came from outside the program.  Checks that
// the segments fill exactly size bytes, the table is sorted and points at units,
// the data segment holds whole words, the string segment ends with a zero byte
// and every unit is a defined instruction whose data, string and table indices
// lie in their segments.  On success fills header (segment addresses into
// image) and returns true; otherwise reports the first fault, naming the image
// by name, on the report channel and returns false.
bool bcValidateImage(const void* image, u32 size, const char* name, ByteCodeHeader* header);
