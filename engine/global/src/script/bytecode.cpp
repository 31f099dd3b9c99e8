// Checking a ".byte_code" image before it is run.
//
// The scripts come from the disc, and the machine trusts every index it meets,
// so everything that can be decided without running the code is decided here,
// once, at load.  What depends on the run (stack depth, locals, return
// positions) the machine checks as it goes.
#include "engine/global/src/script/bytecode.h"

#include <cstdarg>
#include <cstdio>

#include "sdk/os/os.h"

namespace {

// Says why an image was refused, naming it, and gives the answer to return.
bool Refuse(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(const char* name, const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  OSReport("byte code \"%s\" refused: %s\n", name != nullptr ? name : "(unnamed)", reason);
  return false;
}

// Every unit of the code segment must be a defined instruction whose indices
// name something that exists.
bool ValidateCode(const ByteCodeHeader& h, const char* name) {
  const u32 dataWords = h.dataSegmentSize / BC_DATA_WORD_SIZE;
  for (u32 at = 0; at < h.codeSegmentSize; at += BC_UNIT_SIZE) {
    const u16 unit = tzReadBigU16(h.m_CodeSegment + at);
    const u32 operand = bcUnitOperand(unit);
    switch (bcUnitClass(unit)) {
      case BC_PUSH_DATA:
        if (operand >= dataWords)
          return Refuse(name, "code offset 0x%X pushes data word %u of %u", at, operand, dataWords);
        break;
      case BC_PUSH_STRING:
        if (operand >= h.stringSegmentSize)
          return Refuse(name, "code offset 0x%X pushes the text at string offset %u of a %u-byte segment",
                        at, operand, h.stringSegmentSize);
        break;
      case BC_CALL_NATIVE:
        break;   // native numbers are the dispatcher's to judge
      default: {
        const u32 op = bcUnitSubOp(unit);
        if (op >= BC_NUM_OPS)
          return Refuse(name, "code offset 0x%X holds the undefined sub-operation %u", at, op);
        if (op == BC_CALL && bcUnitArg(unit) >= h.numFunctions)
          return Refuse(name, "code offset 0x%X calls function-table entry %u of %u", at,
                        bcUnitArg(unit), h.numFunctions);
        break;
      }
    }
  }
  return true;
}

}   // namespace

bool bcValidateImage(const void* image, u32 size, const char* name, ByteCodeHeader* header) {
  const u8* bytes = static_cast<const u8*>(image);
  if (bytes == nullptr) return Refuse(name, "no image");
  if (size < BC_HEADER_SIZE)
    return Refuse(name, "%u bytes cannot hold the %u-byte header", size, BC_HEADER_SIZE);

  ByteCodeHeader h{};
  h.signature = tzReadBigU32(bytes + BC_OFFSET_SIGNATURE);
  h.numFunctions = tzReadBigU32(bytes + BC_OFFSET_NUM_FUNCTIONS);
  h.dataSegmentSize = tzReadBigU32(bytes + BC_OFFSET_DATA_SIZE);
  h.codeSegmentSize = tzReadBigU32(bytes + BC_OFFSET_CODE_SIZE);
  h.stringSegmentSize = tzReadBigU32(bytes + BC_OFFSET_STRING_SIZE);

  // 64-bit sums: the counts are the file's word and may be anything.
  const u64 tableEnd = BC_HEADER_SIZE + static_cast<u64>(h.numFunctions) * BC_FUNCTION_ENTRY_SIZE;
  const u64 dataEnd = tableEnd + h.dataSegmentSize;
  const u64 codeEnd = dataEnd + h.codeSegmentSize;
  const u64 stringEnd = codeEnd + h.stringSegmentSize;
  if (stringEnd != size)
    return Refuse(name,
                  "header counts (%u functions, %u data, %u code, %u string bytes) make %llu bytes, "
                  "the image has %u",
                  h.numFunctions, h.dataSegmentSize, h.codeSegmentSize, h.stringSegmentSize,
                  static_cast<unsigned long long>(stringEnd), size);
  if (h.dataSegmentSize % BC_DATA_WORD_SIZE != 0)
    return Refuse(name, "data segment of %u bytes is not whole 32-bit words", h.dataSegmentSize);
  if (h.codeSegmentSize % BC_UNIT_SIZE != 0)
    return Refuse(name, "code segment of %u bytes is not whole 16-bit units", h.codeSegmentSize);

  h.m_FunctionTable = bytes + BC_HEADER_SIZE;
  h.m_DataSegment = bytes + tableEnd;
  h.m_CodeSegment = bytes + dataEnd;
  h.m_StringSegment = reinterpret_cast<const char*>(bytes + codeEnd);

  if (h.stringSegmentSize > 0 && h.m_StringSegment[h.stringSegmentSize - 1] != '\0')
    return Refuse(name, "string segment does not end with a zero byte");

  for (u32 i = 0; i < h.numFunctions; ++i) {
    const FunctionEntryPoint entry = bcFunctionEntry(h, i);
    // Our images leave bit 0 clear, so every run starts on a unit boundary and
    // executes only units checked below.
    if ((entry.offset & 1u) != 0)
      return Refuse(name, "function-table entry %u (hash 0x%08X) has the odd code offset 0x%X", i,
                    entry.hash, entry.offset);
    if (static_cast<u64>(entry.offset) + BC_UNIT_SIZE > h.codeSegmentSize)
      return Refuse(name, "function-table entry %u (hash 0x%08X) starts at code offset 0x%X, past the %u-byte code segment",
                    i, entry.hash, entry.offset, h.codeSegmentSize);
    if (i > 0 && bcFunctionEntry(h, i - 1).hash >= entry.hash)
      return Refuse(name, "function table is not sorted by ascending hash at entry %u (0x%08X after 0x%08X)",
                    i, entry.hash, bcFunctionEntry(h, i - 1).hash);
  }

  if (!ValidateCode(h, name)) return false;
  *header = h;
  return true;
}
