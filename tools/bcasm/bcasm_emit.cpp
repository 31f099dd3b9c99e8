// The assembler's last pass: lay out the segments and write the image.
//
// Layout: the 36-byte header (signature, counts, four zero address slots), the
// function table sorted by name hash, the data words in order of first use, the
// code of the functions in source order, the texts in order of first use.
// Every number big-endian.  Equal data words and equal texts are stored once.
#include <cstdio>
#include <map>

#include "tools/bcasm/bcasm_internal.h"

namespace bcasm {

namespace {

// Only the low 16 bits of v are written, high byte first, so a unit must already fit: 0x4005
// becomes the bytes 40 05.
void PutU16(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v >> 8));
  out.push_back(static_cast<u8>(v));
}

void PutU32(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v >> 24));
  out.push_back(static_cast<u8>(v >> 16));
  out.push_back(static_cast<u8>(v >> 8));
  out.push_back(static_cast<u8>(v));
}

// The top two bits of the unit select the extended form, the sub-operation sits above the low
// byte, and the argument fills that byte. The mask turns a negative local into its two's
// complement byte: -3 arrives as 0xFFFFFFFD and is stored as 0xFD. Without it the sign bits would
// overwrite the sub-operation.
u32 Extended(u32 subOp, u32 arg) { return (kExtended << 14) | (subOp << 8) | (arg & 0xFF); }

}   // namespace

// Relies on CheckProgram having filled in table indices, call and native operands, defaulted
// counts and peaks. One walk over the code builds the three segments in memory; the image is put
// together afterwards, when their sizes are known.
bool EmitProgram(Program& program, Result& result) {
  std::vector<u32> data;
  std::map<u32, u32> dataIndex;
  std::string strings;
  std::map<std::string, u32> stringOffset;
  std::vector<u8> code;

  for (Function& f : program.functions) {
    f.offset = static_cast<u32>(code.size());
    for (Instr& in : f.code) {
      in.offset = static_cast<u32>(code.size());
      u32 unit = 0;
      switch (in.op) {
        case Op::Label:
          // A label emits no unit, so its offset is that of the instruction after it.
          continue;
        case Op::PushData: {
          // The operand is a word index, not a byte offset: pushing 7, 9, 7 stores two words and
          // yields operands 0, 1, 0.
          auto at = dataIndex.find(in.value);
          if (at == dataIndex.end()) {
            at = dataIndex.emplace(in.value, static_cast<u32>(data.size())).first;
            data.push_back(in.value);
          }
          if (at->second > kMaxOperand) {
            // Leaving the unit out shifts the offsets that follow, but the loop goes on only to
            // report further errors; the test after it ends the pass before an image is written.
            program.Error(in.line, "more than 16384 distinct data words: this one cannot be pushed");
            continue;
          }
          unit = (kPushData << 14) | at->second;
          break;
        }
        case Op::PushString: {
          // Here the operand is a byte offset, and each text carries a closing zero: "ab" then "c"
          // get offsets 0 and 3. Only the start of a text must be within reach, so the last one
          // may extend past the limit.
          auto at = stringOffset.find(in.text);
          if (at == stringOffset.end()) {
            at = stringOffset.emplace(in.text, static_cast<u32>(strings.size())).first;
            strings += in.text;
            strings.push_back('\0');
          }
          if (at->second > kMaxOperand) {
            program.Error(in.line, "the texts pass 16383 bytes: this one cannot be pushed");
            continue;
          }
          unit = (kPushString << 14) | at->second;
          break;
        }
        case Op::CallNative: unit = (kCallNative << 14) | in.operand; break;
        case Op::PushByte: unit = Extended(kPushByte, in.value); break;
        case Op::PushLocal: unit = Extended(kPushLocal, static_cast<u32>(in.local)); break;
        case Op::PopLocal: unit = Extended(kPopLocal, static_cast<u32>(in.local)); break;
        case Op::StoreReturn: unit = Extended(kStoreReturn, static_cast<u32>(in.local)); break;
        case Op::LoadReturn: unit = Extended(kLoadReturn, static_cast<u32>(in.local)); break;
        case Op::PopReturn: unit = Extended(kPopReturn, 0); break;
        case Op::PushReturn: unit = Extended(kPushReturn, 0); break;
        case Op::Enter: unit = Extended(kEnter, in.value); break;
        case Op::Leave: unit = Extended(kLeave, in.value); break;
        case Op::Return: unit = Extended(kReturn, in.value); break;
        // The operand is the callee's function-table entry number, not its code offset.
        case Op::Call: unit = Extended(kCall, in.operand); break;
      }
      PutU16(code, unit);
    }
  }
  if (program.failed) return false;

  // The indices run from 0 without gaps in hash order, so placing each function at its index fills
  // every slot without sorting again.
  std::vector<const Function*> table(program.functions.size());
  for (const Function& f : program.functions) table[f.index] = &f;

  std::vector<u8>& out = result.image;
  out.clear();
  PutU32(out, kSignature);
  PutU32(out, static_cast<u32>(table.size()));
  // The data size is given in bytes, whereas the function count before it counts entries: three
  // words give 12.
  PutU32(out, static_cast<u32>(data.size() * 4));
  PutU32(out, static_cast<u32>(code.size()));
  PutU32(out, static_cast<u32>(strings.size()));
  for (int slot = 0; slot < 4; ++slot) PutU32(out, 0);   // filled by the game at load
  for (const Function* f : table) {
    PutU32(out, f->hash);
    PutU32(out, f->offset);
  }
  for (u32 word : data) PutU32(out, word);
  out.insert(out.end(), code.begin(), code.end());
  out.insert(out.end(), strings.begin(), strings.end());

  // One word for the return position, then the arguments, then the peak above them, the same sum
  // Walk holds against the limit: 2 arguments and a peak of 3 give 6.
  for (const Function* f : table)
    result.functions.push_back(Symbol{f->name, f->hash, f->index, f->offset, 1 + f->argCount + f->peak});
  for (const Function& f : program.functions)
    for (const Instr& in : f.code)
      if (in.op == Op::Label) result.labels.push_back(Symbol{in.text, 0, 0, in.offset, in.value});
  return true;
}

Result Assemble(const std::string& source, const std::string& sourceName, const NativeTable& table,
                const Options& options) {
  Program program;
  program.sourceName = sourceName;
  // The source's own native declarations go into this copy, so the caller's table stays unchanged.
  program.natives = table;
  program.options = options;
  Result result;
  // The order matters, as each pass uses what the one before filled in, and a failing pass stops
  // the rest.
  if (ParseSource(source, program) && CheckProgram(program) && EmitProgram(program, result)) result.ok = true;
  if (!result.ok) {
    result.image.clear();
    result.functions.clear();
    result.labels.clear();
  }
  result.messages = program.messages;
  return result;
}

// A failed result has empty lists and so gives an empty text.
std::string Listing(const Result& result) {
  std::string text;
  char line[512];
  for (const Symbol& f : result.functions) {
    std::snprintf(line, sizeof(line), "function %s hash 0x%08X index %u offset 0x%X stack %u\n", f.name.c_str(),
                  f.hash, f.index, f.offset, f.stackWords);
    text += line;
  }
  for (const Symbol& l : result.labels) {
    std::snprintf(line, sizeof(line), "label %s offset 0x%X stack %u\n", l.name.c_str(), l.offset, l.stackWords);
    text += line;
  }
  return text;
}

}   // namespace bcasm
