// md_bcasm: the byte-code assembler of the content tools.
//
// Turns the text form described at the top of bcasm_main.cpp into a ".byte_code"
// image, checking on the way what the game's interpreter would otherwise meet
// only while running: stack use against the interpreter's stack, local, data,
// string and table indices, native names and argument counts.  The numbers of
// the natives come from a native table, so one source serves programs whose
// natives are numbered differently.
//
// This writes the format on its own, apart from the game's reader; tests load
// what it writes with the interpreter.  The header stands alone (standard types
// only) so that any tool can use it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bcasm {

// ---- constants ------------------------------------------------------------------

// Stack words of every interpreter the game makes.
constexpr std::uint32_t kGameStackWords = 10;
// The signature word the assembler writes (the game does not check it): "TZBC".
constexpr std::uint32_t kSignature = 0x545A4243u;
// A run of the game's interpreters ends after this many instructions without
// stopping; the assembler refuses a function that could exceed it.
constexpr std::uint32_t kMaxSteps = 1u << 20;

// ---- structs -----------------------------------------------------------------------

// One native function of the host program.
struct Native {
  std::string name;
  std::uint32_t number = 0;   // 0 to 16383
  std::uint32_t pops = 0;     // words the dispatcher takes off the stack
  std::uint32_t pushes = 0;   // words it leaves (the game's natives leave none)
  std::string where;          // "file:line" of its declaration
};

// A host program's native functions by script name.
typedef std::map<std::string, Native> NativeTable;

// A named position of the assembled code.
struct Symbol {
  std::string name;
  std::uint32_t hash = 0;         // name hash of the name as written (functions)
  std::uint32_t index = 0;        // entry number in the function table (functions)
  std::uint32_t offset = 0;       // byte offset in the code segment
  std::uint32_t stackWords = 0;   // most stack words a run started here uses, bottom word included
};

struct Options {
  // The stack the image must fit: the game's interpreters have 10 words.
  std::uint32_t stackWords = kGameStackWords;
};

struct Result {
  bool ok = false;
  std::vector<std::uint8_t> image;     // the ".byte_code" file, when ok
  std::vector<std::string> messages;   // "file:line: error: ..." lines
  std::vector<Symbol> functions;       // in function-table order
  std::vector<Symbol> labels;          // in source order
};

// ---- assembling ----------------------------------------------------------------------

// Adds the `native` lines of a native-table text (name for messages) to table.
// A name declared again with other values is an error; false when any line is
// wrong, with the reasons appended to messages.
bool ParseNativeTable(const std::string& text, const std::string& name, NativeTable& table,
                      std::vector<std::string>& messages);

// Reads a native-table file into table; false (with a message) when it cannot be
// read or is wrong.
bool LoadNativeTable(const std::string& path, NativeTable& table, std::vector<std::string>& messages);

// Assembles source (sourceName names it in messages; `natives "file"` lines are
// read relative to its folder) against the natives of table and those the
// source declares.  result.ok tells whether an image was made.
Result Assemble(const std::string& source, const std::string& sourceName, const NativeTable& table,
                const Options& options = Options());

// Writes a listing of the assembled functions and labels: one line each,
// "function <name> hash 0x... index N offset 0x... stack N" or
// "label <name> offset 0x... stack N".
std::string Listing(const Result& result);

}   // namespace bcasm
