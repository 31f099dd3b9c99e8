// Reading and checking trigger files in place.
#include "engine/global/src/triggers/triggerfile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/global/src/core/endian.h"
#include "sdk/os/os.h"

namespace {

// Checks a trigger file once, then reads its big-endian records straight from the caller's bytes.
// trgCheckFile works from the outside in: header, section bounds, program, animation records,
// triggers, each stage relying on the ones before. The record getters and the search do no checks
// of their own, so they are meant for a file that passed. The result points into the caller's
// memory, which must outlive it.
bool Refuse(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The result is false in each case, so a check can report and leave in one return statement. A
// reason longer than 191 characters is cut.
bool Refuse(const char* name, const char* format, ...) {
  char reason[192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  OSReport("trigger file \"%s\" refused: %s\n", name != nullptr ? name : "(unnamed)", reason);
  return false;
}

}   // namespace

// ---- records ---------------------------------------------------------------------------------

TriggerAnimRecord BinaryTriggerFile::GetAnimRecord(u32 i) const {
  // i must be below m_nNumAnimRecords; it is not tested here.
  const u8* p = m_pAnimRecords + i * TRG_ANIM_RECORD_SIZE;
  return TriggerAnimRecord{tzReadBigU32(p), tzReadBigU16(p + 4), tzReadBigU16(p + 6)};
}

TriggerRecord BinaryTriggerFile::GetTriggerRecord(u32 i) const {
  const u8* p = m_pTriggerRecords + i * TRG_TRIGGER_RECORD_SIZE;
  return TriggerRecord{tzReadBigF32(p), tzReadBigU32(p + 4), tzReadBigU32(p + 8)};
}

// Binary search over the half-open range from lo to hi, which depends on the ascending hashes
// trgCheckFile enforces. For 40 among 10, 20, 30, 40, 50 it tries index 2 (30, so lo = 3), index 4
// (50, so hi = 4), then finds index 3. Without records it returns -1 at once.
s32 BinaryTriggerFile::FindAnimRecord(u32 animNameHash) const {
  u32 lo = 0;
  u32 hi = m_nNumAnimRecords;
  while (lo < hi) {
    const u32 mid = lo + (hi - lo) / 2;
    const u32 hash = tzReadBigU32(m_pAnimRecords + mid * TRG_ANIM_RECORD_SIZE);
    if (hash == animNameHash) return static_cast<s32>(mid);
    if (hash < animNameHash)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

// ---- checking ---------------------------------------------------------------------------------

bool trgCheckFile(const void* data, u32 size, const char* name, BinaryTriggerFile* out) {
  const u8* bytes = static_cast<const u8*>(data);
  if (bytes == nullptr) return Refuse(name, "no data");
  if (size < TRG_HEADER_SIZE) return Refuse(name, "%u bytes cannot hold the %u-byte header", size, TRG_HEADER_SIZE);

  // Filled locally and copied to out at the very end, so a refused file leaves out unchanged.
  BinaryTriggerFile file;
  file.m_pData = bytes;
  file.m_uSize = size;
  file.m_nNumAnimRecords = tzReadBigU16(bytes + TRG_OFFSET_ANIM_COUNT);
  file.m_uBytecodeOffset = tzReadBigU16(bytes + TRG_OFFSET_BYTECODE);
  const u32 recordsEnd = TRG_HEADER_SIZE + file.m_nNumAnimRecords * TRG_ANIM_RECORD_SIZE;
  // This test and the next establish recordsEnd <= m_uBytecodeOffset <= size. The subtraction
  // below therefore cannot wrap, and both record tables lie inside the file.
  if (file.m_uBytecodeOffset > size)
    return Refuse(name, "the program would start at byte %u of a %u-byte file", file.m_uBytecodeOffset, size);
  if (recordsEnd > file.m_uBytecodeOffset)
    return Refuse(name, "%u animation records end at byte %u, past the program's start at %u", file.m_nNumAnimRecords,
                  recordsEnd, file.m_uBytecodeOffset);
  // The trigger count is derived from the gap between the animation records and the program. An
  // empty gap means no triggers, and then only animation records with a count of 0 pass.
  const u32 triggerBytes = file.m_uBytecodeOffset - recordsEnd;
  if (triggerBytes % TRG_TRIGGER_RECORD_SIZE != 0)
    return Refuse(name, "the %u bytes between the animation records and the program are not whole %u-byte triggers",
                  triggerBytes, TRG_TRIGGER_RECORD_SIZE);
  file.m_nNumTriggerRecords = triggerBytes / TRG_TRIGGER_RECORD_SIZE;
  file.m_pAnimRecords = bytes + TRG_HEADER_SIZE;
  file.m_pTriggerRecords = bytes + recordsEnd;

  // The program first: the function offsets are checked against its code.
  if (!bcValidateImage(file.GetProgram(), file.GetProgramSize(), name, &file.m_Program))
    return Refuse(name, "its program (from byte %u, %u bytes) is not valid byte code", file.m_uBytecodeOffset,
                  file.GetProgramSize());

  for (u32 i = 0; i < file.m_nNumAnimRecords; ++i) {
    const TriggerAnimRecord record = file.GetAnimRecord(i);
    // Equal hashes are refused as well, so a search can match only one record.
    if (i > 0 && file.GetAnimRecord(i - 1).AnimNameHash >= record.AnimNameHash)
      return Refuse(name, "animation record %u (0x%08X) does not follow 0x%08X in ascending order", i,
                    record.AnimNameHash, file.GetAnimRecord(i - 1).AnimNameHash);
    // The end is exclusive: with 5 triggers, offset 3 and count 2 fit, while offset 4 and count 2
    // do not.
    if (static_cast<u32>(record.TriggerOffset) + record.TriggerCount > file.m_nNumTriggerRecords)
      return Refuse(name, "animation 0x%08X names triggers %u to %u of %u", record.AnimNameHash, record.TriggerOffset,
                    static_cast<u32>(record.TriggerOffset) + record.TriggerCount, file.m_nNumTriggerRecords);
  }
  for (u32 i = 0; i < file.m_nNumTriggerRecords; ++i) {
    const TriggerRecord trigger = file.GetTriggerRecord(i);
    // NaN compares false with everything, so the sign test alone would let it through. Frames past
    // an animation's last key are left to RegisterTriggers, which knows the key count.
    if (!std::isfinite(trigger.Frame) || trigger.Frame < 0.0f)
      return Refuse(name, "trigger %u (0x%08X) stands at frame %g", i, trigger.Trigger,
                    static_cast<double>(trigger.Frame));
    const u32 offset = trigger.ScriptFuncOffset;
    // TRG_NO_SCRIPT is let through first, as it is no offset. The sum is taken in 64 bits so that
    // an offset near the top of the u32 range cannot wrap to a small value and pass.
    if (offset != TRG_NO_SCRIPT &&
        ((offset & 1u) != 0 || static_cast<u64>(offset) + BC_UNIT_SIZE > file.m_Program.codeSegmentSize))
      return Refuse(name, "trigger %u (0x%08X) runs code at 0x%X, not a unit of the %u-byte code", i, trigger.Trigger,
                    offset, file.m_Program.codeSegmentSize);
  }
  *out = file;
  return true;
}
