// The assembler's working form between its three passes: parse (bcasm_parse.cpp),
// check (bcasm_check.cpp) and emit (bcasm_emit.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/global/src/core/types.h"
#include "tools/bcasm/bcasm.h"

namespace bcasm {

// ---- instruction encoding (written here independently of the game's reader) ----------

constexpr u32 kHeaderSize = 36;
constexpr u32 kEntrySize = 8;
constexpr u32 kUnitSize = 2;
constexpr u32 kMaxOperand = 0x3FFF;     // 14-bit operand of the first three classes
constexpr u32 kMaxCallIndex = 255;      // BC_CALL's table index is a byte
constexpr s32 kMinLocal = -128;         // local indices are a signed byte
constexpr s32 kMaxLocal = 127;
constexpr u32 kMaxByte = 255;

enum UnitClass : u32 { kPushData = 0, kPushString = 1, kCallNative = 2, kExtended = 3 };
enum SubOp : u32 {
  kEnter = 0, kLeave = 1, kReturn = 2, kPushLocal = 3, kPopLocal = 4, kPopReturn = 5,
  kPushReturn = 6, kStoreReturn = 7, kLoadReturn = 8, kPushByte = 9, kCall = 10,
};

// ---- the working form ----------------------------------------------------------------

enum class Op {
  PushData,      // value: the data word
  PushByte,      // value: 0..255
  PushString,    // text
  PushLocal,     // local
  PopLocal,
  StoreReturn,
  LoadReturn,
  PopReturn,
  PushReturn,
  Enter,         // count (or defaulted)
  Leave,
  Return,
  Call,          // text: function name
  CallNative,    // text: native name
  Label,         // text: label name; emits nothing
};

struct Instr {
  Op op = Op::PushByte;
  int line = 0;
  u32 value = 0;          // data word, byte or count
  s32 local = 0;          // local index
  bool defaulted = false; // enter/leave/ret written without a count
  std::string text;
  // filled by the later passes
  u32 operand = 0;        // data index, string offset, table index or native number
  u32 offset = 0;         // code offset of the unit (labels: of the next unit)
};

struct Function {
  std::string name;
  u32 hash = 0;
  int line = 0;
  std::vector<std::string> args;     // declared argument names, first to last
  std::vector<std::string> locals;   // declared local names
  bool argsDeclared = false;
  bool localsDeclared = false;
  std::vector<Instr> code;
  // filled by the later passes
  u32 argCount = 0;
  u32 localCount = 0;
  u32 index = 0;          // entry in the sorted function table
  u32 offset = 0;         // code offset of its first unit
  u32 peak = 0;           // most words above its return position during a call
  u64 steps = 0;          // most instructions one call executes, callees included
  int state = 0;          // check pass: 0 not seen, 1 in progress, 2 done
};

struct Program {
  std::string sourceName;
  std::vector<Function> functions;     // in source order
  NativeTable natives;
  Options options;
  std::vector<std::string> messages;
  bool failed = false;

  // Records an error at a line of the source (line 0: no line).
  void Error(int line, const std::string& text);
  void ErrorAt(const std::string& where, const std::string& text);
};

// The three passes; each returns false when it found errors.
bool ParseSource(const std::string& source, Program& program);
bool CheckProgram(Program& program);
bool EmitProgram(Program& program, Result& result);

// Shared by the parse of sources and native tables.
struct Token {
  std::string text;
  bool quoted = false;
};
// Splits a line into tokens; '#' or ';' outside quotes ends it.  False with
// the reason in error for a malformed quoted text.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error);
bool ParseInteger(const std::string& text, s64& value);
bool IsIdentifier(const std::string& text);
// Declares a native from the tokens of a `native` line (tokens[0] is "native").
bool DeclareNative(const std::vector<Token>& tokens, const std::string& where, NativeTable& table,
                   std::string& error);

}   // namespace bcasm
