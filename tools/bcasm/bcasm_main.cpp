// md_bcasm: assembles a script source into a ".byte_code" image.
//
//   md_bcasm [--natives TABLE]... [--stack WORDS] [--listing FILE] -o OUT.byte_code SOURCE
//
// --natives adds a native table (repeatable): the same source is assembled once
// per program with that program's table, since the two programs number their
// natives differently.  --stack is the interpreter's stack (10 words, the
// game's).  --listing writes each function's hash, table index, code offset and
// stack words, and each label's offset (the trigger-file writer takes the
// animation-tag entry points from it).  Errors go to stderr as
// "file:line: error: ..."; the exit status is 1 when any was found, and then no
// image is written.
//
// ---- the source language ----------------------------------------------------------
//
// One statement per line.  '#' or ';' starts a comment that runs to the end of
// the line (outside quoted text); blanks and commas separate words.  Quoted text
// takes the escapes \" \\ \n \t and \xHH (not \x00).
//
// Top level:
//   native NAME NUMBER POPS [PUSHES]
//       A native of the host program: script name, number (0 to 16383), words
//       its dispatcher pops (and pushes; the game's natives push none).  The
//       same line form makes a native table file.
//   natives "FILE"
//       Reads a native table file (relative to this source's folder).  A name
//       declared twice must have the same values both times.
//   const NAME VALUE
//       Names a 32-bit word, usable below this line wherever a value is.
//   function NAME [args NAME...] [locals NAME...]
//       ...
//   end
//       A function.  NAME is hashed case-sensitively for the function table;
//       quote it ("all_goal-1") when it is not an identifier.  The argument names
//       are first to last and become locals -(2+k)..-3 (the last argument is
//       -3); the local names become 0..n-1.
//
// Values: decimal or 0x-hexadecimal integers from -2147483648 to 4294967295,
// floats (a '.', an exponent or an 'f' suffix: 1.0, -1e2, 50f), or a const.
//
// Instructions (one machine unit each):
//   push VALUE     pushb for an integer 0 to 255, else pushd
//   pushb N        BC_PUSH_BYTE: pushes 0 to 255
//   pushd VALUE    BC_PUSH_DATA: pushes a data-segment word
//   pushs "TEXT"   BC_PUSH_STRING: pushes a reference to the text
//   pushl L        BC_PUSH_LOCAL: pushes local L (a name or -128..127)
//   popl L         BC_POP_LOCAL: pops into local L
//   popr           BC_POP_RETURN: pops into the return register
//   pushr          BC_PUSH_RETURN: pushes the return register
//   storer L       BC_STORE_RETURN: local L = return register
//   loadr L        BC_LOAD_RETURN: return register = local L
//   enter [N]      BC_ENTER: opens the frame with N locals (default: the
//                  declared locals)
//   leave [N]      BC_LEAVE: closes it
//   ret [N]        BC_RETURN: returns, dropping N arguments (default: the
//                  declared arguments)
//   call NAME      BC_CALL: calls a function of this source by its table entry
//   calln NAME     BC_CALL_NATIVE: calls the native of that name
//   NAME:          a label: the code offset of the next instruction, an entry
//                  point for the game's CallFunctionAt; may share its line with
//                  an instruction
//
// The machine has no jumps, tests or arithmetic, so neither has the language:
// a function is one straight path, waiting is done by natives that stop the
// machine, and computing is the host's business.
//
// What the assembler proves, so that the game's interpreter meets none of it:
//   - each function ends with its one ret; at most one enter, before anything is
//     pushed, and its leave with nothing left above the locals; ret outside the
//     frame with nothing left pushed;
//   - locals are used inside the frame only, within the declared locals and
//     arguments, never -1 (saved frame base) or -2 (return position);
//   - every pop, native and call takes only words its own function pushed;
//   - calls name functions of the source within table entries 0 to 255, none
//     recursive; natives are in the table;
//   - stack use: a function started by the game (bottom word, its arguments,
//     its deepest nesting of calls and pushes) fits the stack;
//   - labels lie outside the frame with nothing pushed, in functions without
//     arguments; names and label names are unique and no two names hash alike;
//   - at most 16384 distinct data words and texts starting below byte 16384.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bcasm/bcasm.h"
#include "tools/common/flags.h"
#include "tools/common/toolio.h"

int main(int argc, char** argv) {
  std::vector<std::string> tables;
  std::string output, listing, source;
  bcasm::Options options;
  tools::FlagTable flags("md_bcasm", "assembles a script source into a byte-code image");
  flags.Texts("--natives", "TABLE", &tables, "a native table of a program (one image per table)")
      .Number("--stack", "WORDS", &options.stackWords, 1, 0x10000, "the interpreter's stack, in words")
      .Text("--listing", "FILE", &listing, "where to write the functions' and labels' listing")
      .Text("-o", "OUT.byte_code", &output, "the image to write", tools::FLAG_REQUIRED)
      .Operands(
          "SOURCE",
          [&source](const std::string& word) {
            source = word;
            return std::string();
          },
          "the source to assemble", 1, tools::FLAG_ONCE);
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;

  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  bool ok = true;
  for (const std::string& table : tables) ok = bcasm::LoadNativeTable(table, natives, messages) && ok;
  for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
  if (!ok) return 1;

  std::string text;
  if (!tools::ReadWholeFile(source, &text)) {
    std::fprintf(stderr, "%s: error: cannot read the source\n", source.c_str());
    return 1;
  }
  const bcasm::Result result = bcasm::Assemble(text, source, natives, options);
  for (const std::string& m : result.messages) std::fprintf(stderr, "%s\n", m.c_str());
  if (!result.ok) return 1;
  std::string error;
  if (!tools::WriteWholeFile(output, result.image, &error)) {
    std::fprintf(stderr, "%s: error: cannot write the image: %s\n", output.c_str(), error.c_str());
    return 1;
  }
  if (!listing.empty() && !tools::WriteWholeFile(listing, bcasm::Listing(result), &error)) {
    std::fprintf(stderr, "%s: error: cannot write the listing: %s\n", listing.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
